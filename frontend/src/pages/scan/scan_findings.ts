// The quick scan's findings and what follows from them: the groups by advice, the recommended
// and the selectable ones, the select-all toggle, the progress while scanning, and the strip
// of facts about this PC.
import type { CleanupTarget } from '../../api/cleanup';
import type { SystemProfile } from '../../api/system';
import type { TweakAdvice, TweakDescriptor } from '../../api/tweaks';
import { adviseTweaks, listTweaks, scanRelevantIds } from '../../api/tweaks';
import { listCleanupTargets } from '../../api/cleanup';
import { BOOST_PANEL_TWEAK_ID } from '../../features/tweaks/shown_tweaks';
import { textFor, type UiTexts } from '../../i18n';
import { reasonText, type AdviceMap } from './advice';

/** A scan lasts at least this long, so that its stages can be followed. */
export const SCAN_MIN_MS = 4200;
export const SCAN_TICK_MS = 40;
/** The progress shown until the data has come. */
const PROGRESS_CAP = 95;
export const SCAN_STAGE_COUNT = 4;

export interface ScanFinding {
  kind: 'tweak' | 'cleanup';
  id: string;
  name: string;
  description: string;
}

/** Check box by finding id. */
export type Selection = Readonly<Record<string, boolean>>;

export interface ScanLists {
  tweaks: readonly TweakDescriptor[];
  cleanupTargets: readonly CleanupTarget[];
}

/** A tweak the scan lists: considered, not applied yet, and not the boost panel's own. */
function isTweakFinding(tweak: TweakDescriptor, relevant: ReadonlySet<string>): boolean {
  return relevant.has(tweak.id) && !tweak.applied && tweak.id !== BOOST_PANEL_TWEAK_ID;
}

/** The tweak findings in list order, then every cleanup target in its order. */
export function scanFindings(s: UiTexts, lists: ScanLists, relevant: ReadonlySet<string>): ScanFinding[] {
  const tweaks = lists.tweaks
    .filter((tweak) => isTweakFinding(tweak, relevant))
    .map((tweak): ScanFinding => ({ kind: 'tweak', id: tweak.id, ...textFor(s.tweaks, tweak.id, tweak.name, tweak.description) }));
  const cleanups = lists.cleanupTargets.map(
    (target): ScanFinding => ({ kind: 'cleanup', id: target.id, ...textFor(s.cleanup, target.id, target.name, target.description) }),
  );
  return [...tweaks, ...cleanups];
}

export type FindingGroupKey = 'recommended' | 'optional' | 'notrecommended';
export const FINDING_GROUPS: readonly FindingGroupKey[] = ['recommended', 'optional', 'notrecommended'];

export function findingGroup(advice: TweakAdvice | undefined): FindingGroupKey {
  if (advice?.verdict === 'recommended') return 'recommended';
  if (advice?.verdict === 'notrecommended' || advice?.verdict === 'unsupported') return 'notrecommended';
  return 'optional';
}

/** Every finding except those advised against. */
export function isSelectable(advice: TweakAdvice | undefined): boolean {
  return findingGroup(advice) !== 'notrecommended';
}

export function recommendedIds(findings: readonly ScanFinding[], advice: AdviceMap): string[] {
  return findings.filter((finding) => advice.get(finding.id)?.verdict === 'recommended').map((finding) => finding.id);
}

/** The non-empty groups in their fixed order, each keeping the findings order. */
export function groupFindings(
  findings: readonly ScanFinding[],
  advice: AdviceMap,
): { key: FindingGroupKey; findings: ScanFinding[] }[] {
  return FINDING_GROUPS.map((key) => ({
    key,
    findings: findings.filter((finding) => findingGroup(advice.get(finding.id)) === key),
  })).filter((group) => group.findings.length > 0);
}

/** True also when there is nothing selectable: the toggle then offers "Deselect all". */
export function allSelectableSelected(findings: readonly ScanFinding[], advice: AdviceMap, selection: Selection): boolean {
  return findings.every((finding) => !isSelectable(advice.get(finding.id)) || selection[finding.id] === true);
}

/** The selection after a click on the select-all toggle. */
export function toggledSelection(findings: readonly ScanFinding[], advice: AdviceMap, selection: Selection): Selection {
  const selectAll = !allSelectableSelected(findings, advice, selection);
  return Object.fromEntries(
    findings.map((finding) => [finding.id, selectAll && isSelectable(advice.get(finding.id))]),
  );
}

/** The selection a completed scan starts with: its recommended tweaks checked, nothing else. */
export function scanSelection(lists: ScanLists, relevant: ReadonlySet<string>, advice: AdviceMap): Selection {
  const tweaks = lists.tweaks
    .filter((tweak) => relevant.has(tweak.id) && !tweak.applied)
    .map((tweak) => [tweak.id, advice.get(tweak.id)?.verdict === 'recommended'] as const);
  const cleanups = lists.cleanupTargets.map((target) => [target.id, false] as const);
  return Object.fromEntries([...tweaks, ...cleanups]);
}

/** What one scan fetched; `advice` is null, and `partial` true, when the advice call failed. */
export interface ScanData extends ScanLists {
  tweaks: TweakDescriptor[];
  cleanupTargets: CleanupTarget[];
  relevantIds: string[];
  advice: TweakAdvice[] | null;
  partial: boolean;
}

/** The three lists together (any failing fails the whole), then the advice on the relevant ids. */
export async function gatherScanData(): Promise<ScanData> {
  const [tweaks, cleanupTargets, relevantIds] = await Promise.all([listTweaks(), listCleanupTargets(), scanRelevantIds()]);
  const advice = await adviseTweaks(relevantIds).catch(() => null);
  return { tweaks, cleanupTargets, relevantIds, advice, partial: advice === null };
}

/** The percentage shown `elapsedMs` into a scan. */
export function scanProgress(elapsedMs: number): number {
  return Math.min(PROGRESS_CAP, Math.round((elapsedMs * 100) / SCAN_MIN_MS));
}

export function completedStages(progress: number): number {
  return Math.min(SCAN_STAGE_COUNT, Math.floor(progress / 25));
}

const GIB = 1024 ** 3;

/** The "This PC" chips, in order; a field that is null, empty, zero or unknown gives none. */
export function machineChips(s: UiTexts, profile: SystemProfile): string[] {
  const disks = { hdd: s.scan.diskHdd, ssd: s.scan.diskSsd, nvme: s.scan.diskNvme, unknown: null };
  const forms = { desktop: s.scan.formDesktop, laptop: s.scan.formLaptop, unknown: null };
  const memory = profile.ram_total_bytes ? `${Math.round(profile.ram_total_bytes / GIB)} GB` : null;
  const chips = [
    profile.windows_version,
    profile.cpu,
    profile.gpu,
    memory,
    disks[profile.system_disk] ?? null,
    forms[profile.form_factor] ?? null,
  ];
  return chips.filter((chip): chip is string => typeof chip === 'string' && chip !== '');
}

/** The line under a finding: the verdict, " — " and the reason when it has a text. */
export function adviceLineText(s: UiTexts, advice: TweakAdvice | undefined): string | null {
  if (!advice || advice.verdict === 'neutral') return null;
  const verdicts = {
    recommended: s.scan.verdictRecommended,
    unsupported: s.scan.verdictUnsupported,
    notrecommended: s.scan.verdictNotRecommended,
  };
  const verdict = verdicts[advice.verdict];
  const reason = reasonText(s, advice.reason_key);
  return reason === null ? verdict : `${verdict} — ${reason}`;
}
