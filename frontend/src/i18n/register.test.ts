// One form of address per language across every table that carries texts: the German texts
// address the user as "Sie", the Portuguese ones are Brazilian, as the dictionary is.
import { describe, expect, it } from 'vitest';
import { dictionary, type LangCode } from '.';
import { LIST_SEARCH_PLACEHOLDERS } from '../components/ListSearchBox';
import { overviewTexts } from '../pages/overview/overview_texts';
import { presetTextsFor } from '../pages/profiles/presets';
import { comparisonTexts, profileToolTexts } from '../pages/profiles/tool_texts';

type Tree = { [key: string]: unknown };

function strings(value: unknown, path: string): [string, string][] {
  if (typeof value === 'string') return [[path, value]];
  if (value === null || typeof value !== 'object') return [];
  return Object.entries(value as Tree).flatMap(([key, inner]) => strings(inner, `${path}.${key}`));
}

function textsOf(lang: LangCode): [string, string][] {
  return [
    ...strings(dictionary[lang], 'dictionary'),
    ...strings(overviewTexts[lang], 'overview'),
    ...strings(presetTextsFor(lang), 'presets'),
    ...strings(profileToolTexts[lang], 'profileTools'),
    ...strings(comparisonTexts[lang], 'comparison'),
    ['listSearch', LIST_SEARCH_PLACEHOLDERS[lang]],
  ];
}

// Pronouns and verb forms of "du", and the imperatives of "du" the texts would use.
const GERMAN_DU =
  /\b(du|dich|dir|dein|deine[mnrs]?|kannst|musst|willst|solltest|möchtest|hast|bist|machst|siehst)\b|(^|[.!?:—]\s+)(Wähle|Stelle|Sieh|Zeige|Speichere|Starte|Gib|Prüfe|Klicke|Öffne|Warte|Passe|Wende)\b/iu;
// Words and forms of European Portuguese where Brazilian Portuguese has its own; the last is
// the progressive of a busy label ("A aplicar…" for "Aplicando…").
const EUROPEAN_PORTUGUESE =
  /\b(ficheiros?|rato|ecrã|utilizador(es)?|registo|registad[ao]s?|partilh\p{L}*|guardad[ao]s?|guarde|definiç\p{L}+|arranque|controlo|inquérit\p{L}+|telemóvel|reponha|perspetiva|pré-visualiz\p{L}*)\b|^a \p{Ll}+ar(…|\.\.\.)$/iu;

describe.each([
  ['de', GERMAN_DU],
  ['pt', EUROPEAN_PORTUGUESE],
] as const)('the %s texts', (lang, other) => {
  it('keep to the dictionary’s form throughout', () => {
    const offending = textsOf(lang).filter(([, text]) => other.test(text));
    expect(offending).toEqual([]);
  });
});
