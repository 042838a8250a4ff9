// The health panel's texts, as its props take them from the dictionary's `healthPanel` section.
import type { UiTexts } from '../../i18n';
import type { Verdicts } from './health_score';

export interface HealthPanelTexts {
  title: string;
  subtitle: string;
  refreshLabel: string;
  computeLabel: string;
  computingLabel: string;
  idleHint: string;
  showMore: string;
  showLess: string;
  /** The progress list's lines, in order. */
  stages: readonly string[];
  verdicts: Verdicts;
  baseline: BaselineTexts;
  change: ChangeTexts;
  /** Category names by id; an id missing here is shown as itself. */
  categoryLabels: Readonly<Record<string, string>>;
}

export interface BaselineTexts {
  title: string;
  hint: string;
  run: string;
  running: string;
  empty: string;
}

export interface ChangeTexts {
  sinceLast: string;
  noChange: string;
  firstRun: string;
  whyTitle: string;
  contributes: string;
  structural: string;
  trend: string;
}

export function healthPanelTexts(t: UiTexts['healthPanel']): HealthPanelTexts {
  return {
    title: t.title,
    subtitle: t.subtitle,
    refreshLabel: t.refresh,
    computeLabel: t.compute,
    computingLabel: t.computing,
    idleHint: t.idleHint,
    showMore: t.showMore,
    showLess: t.showLess,
    stages: [t.stageProfile, t.stageTweaks, t.stageSecurity, t.stageScoring],
    verdicts: {
      excellent: t.verdictExcellent,
      good: t.verdictGood,
      fair: t.verdictFair,
      needsWork: t.verdictNeedsWork,
    },
    baseline: {
      title: t.baselineTitle,
      hint: t.baselineHint,
      run: t.baselineRun,
      running: t.baselineRunning,
      empty: t.baselineEmpty,
    },
    change: {
      sinceLast: t.changeSinceLast,
      noChange: t.changeNone,
      firstRun: t.changeFirstRun,
      whyTitle: t.changeWhyTitle,
      contributes: t.changeContributes,
      structural: t.changeStructural,
      trend: t.changeTrend,
    },
    categoryLabels: t.categories,
  };
}

/** A category's name from the labels, else its id. */
export const categoryName = (labels: HealthPanelTexts['categoryLabels'], id: string) =>
  Object.hasOwn(labels, id) ? labels[id] : id;
