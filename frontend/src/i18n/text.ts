// The three text routines every page shares. They never interpret what they insert:
// values go in character for character, so outside text can never become markup or a
// pattern.

/** Placeholder values in the order they are filled; numbers are written in plain decimal. */
export type PlaceholderValues = Readonly<Record<string, string | number>>;

/**
 * Replaces every "{name}" of `text` by the value given for `name`, name by name in the
 * order given. Placeholders without a value stay as they are.
 */
export function fillPlaceholders(text: string, values: PlaceholderValues): string {
  let out = text;
  for (const [name, value] of Object.entries(values)) {
    // split/join rather than String.replace: a "$" in the value must not act as a pattern.
    out = out.split(`{${name}}`).join(String(value));
  }
  return out;
}

/** The display texts of one tweak or cleanup target. */
export interface ItemTexts {
  name: string;
  description: string;
}

/**
 * The dictionary's texts for `id` when the group has an entry for it, else the back end's
 * own `name` and `description`: the fallback is per entry, never per text.
 */
export function textFor(
  group: Readonly<Record<string, ItemTexts>>,
  id: string,
  name: string,
  description: string,
): ItemTexts {
  // Own entries only: an id such as "constructor" must not reach the object's prototype.
  if (Object.hasOwn(group, id)) {
    const entry = group[id];
    return { name: entry.name, description: entry.description };
  }
  return { name, description };
}

const MIB = 1_048_576;

/**
 * A byte count as "12.3 MB" below 1024 MiB, else "1.25 GB" (powers of two, a point as the
 * separator in every language). toFixed rounds the exact binary value with halves upward,
 * which is exact here because the divisions are by powers of two.
 */
export function formatBytes(bytes: number): string {
  if (!(bytes > 0) || !Number.isFinite(bytes)) return '0 MB';
  const mib = bytes / MIB;
  if (mib < 1024) return `${mib.toFixed(1)} MB`;
  return `${(mib / 1024).toFixed(2)} GB`;
}
