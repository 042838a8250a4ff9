// The account's profile photo: made in the page from a picked image (128 x 128, JPEG), kept by
// the back end per e-mail address, and the legacy photo of earlier versions taken over once.
import { adoptLegacyAvatar, discardLegacyAvatar, readAvatar, saveAvatar } from '../api/account';
import { readStored, removeStored } from '../prefs/local_store';
import { STORAGE_KEYS } from '../prefs/storage_keys';

export const PHOTO_SIZE = 128;
const PHOTO_PREFIX = 'data:image/';

const isPhoto = (value: unknown): value is string => typeof value === 'string' && value.startsWith(PHOTO_PREFIX);

function loadImage(file: Blob): Promise<HTMLImageElement> {
  const address = URL.createObjectURL(file);
  return new Promise((resolve, reject) => {
    const image = new Image();
    image.onload = () => {
      URL.revokeObjectURL(address);
      resolve(image);
    };
    image.onerror = () => {
      URL.revokeObjectURL(address);
      reject(new Error('not an image'));
    };
    image.src = address;
  });
}

/**
 * The photo of an image file: scaled so that its shorter side fills the square, the longer one
 * cut evenly at both ends (small images are enlarged), as a JPEG data address.
 */
export async function makeProfilePhoto(file: Blob): Promise<string> {
  const image = await loadImage(file);
  const canvas = document.createElement('canvas');
  canvas.width = PHOTO_SIZE;
  canvas.height = PHOTO_SIZE;
  const context = canvas.getContext('2d');
  if (!context) throw new Error('canvas unavailable');
  const width = image.naturalWidth;
  const height = image.naturalHeight;
  const factor = PHOTO_SIZE / Math.min(width, height);
  context.drawImage(
    image,
    (PHOTO_SIZE - width * factor) / 2,
    (PHOTO_SIZE - height * factor) / 2,
    width * factor,
    height * factor,
  );
  return canvas.toDataURL('image/jpeg', 0.85);
}

/** The address's photo, or null: without an address, for any other answer and on failure. */
export async function loadProfilePhoto(email: string | null): Promise<string | null> {
  if (!email) return null;
  try {
    const answer = await readAvatar(email);
    return isPhoto(answer) ? answer : null;
  } catch {
    return null;
  }
}

/**
 * Gives the legacy photos to the account: the back end's file, then a copy an earlier version
 * left in local storage, which fills only an account without a photo and is removed once that
 * is settled (kept for the next start when a call fails). Never fails.
 */
export async function adoptLegacyPhoto(email: string | null): Promise<void> {
  if (!email) return;
  await adoptLegacyAvatar(email).catch(() => undefined);
  const copy = readStored(STORAGE_KEYS.legacyAvatar);
  // Anything but a photo is not ours to touch.
  if (!isPhoto(copy)) return;
  try {
    const existing = await readAvatar(email);
    if (existing === null || existing === '') await saveAvatar(email, copy);
  } catch {
    return;
  }
  removeStored(STORAGE_KEYS.legacyAvatar);
}

/** Deletes the legacy photos of both places. Never fails. */
export async function discardLegacyPhoto(): Promise<void> {
  await discardLegacyAvatar().catch(() => undefined);
  removeStored(STORAGE_KEYS.legacyAvatar);
}

/** The badge's hue: 31-fold over the UTF-16 units of the trimmed, lower-cased address, mod 360. */
export function badgeHue(email: string): number {
  let hue = 0;
  const key = email.trim().toLowerCase();
  for (let at = 0; at < key.length; at += 1) {
    const code = key.codePointAt(at) ?? 0;
    hue = (hue * 31 + key.charCodeAt(at)) % 360;
    // A character outside the BMP counts once, by its first code unit.
    if (code > 0xffff) at += 1;
  }
  return hue;
}
