// The search rule both lists of the startup page share: the trimmed query, lower-cased by
// the user's locale, found anywhere in a row's search text.

export function matchesQuery(searchText: string, query: string): boolean {
  const needle = query.trim().toLocaleLowerCase();
  return needle === '' || searchText.toLocaleLowerCase().includes(needle);
}

/** The rows whose search text holds the query, in their given order. */
export function rowsMatching<T>(rows: readonly T[], searchText: (row: T) => string, query: string): T[] {
  return rows.filter((row) => matchesQuery(searchText(row), query));
}
