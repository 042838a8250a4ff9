// The explainable health score with its recorded history, and the two benchmarks.
import { call } from './commands';

/** One factor of a category: the points it earned of its maximum, and the fact it rests on. */
export interface ReportFactor {
  id: string;
  label: string;
  earned: number;
  max: number;
  evidence: string;
}

export interface ReportCategory {
  id: string;
  score: number;
  factors: ReportFactor[];
}

/** The live score: `overall` 0 to 100 and the nine categories in the back end's fixed order. */
export interface HealthReport {
  overall: number;
  categories: ReportCategory[];
}

/** A factor whose earned points moved since the previous measurement. */
export interface FactorChange {
  id: string;
  delta: number;
  evidenceBefore: string;
  evidenceAfter: string;
}

/** A category whose score moved; `overallContribution` is its delta over the category count. */
export interface CategoryChange {
  id: string;
  before: number;
  after: number;
  delta: number;
  overallContribution: number;
  reasons: FactorChange[];
}

/** The change since the newest earlier measurement; lists sorted by absolute delta. */
export interface HealthComparison {
  previousTs: number;
  previousOverall: number;
  delta: number;
  categories: CategoryChange[];
  structuralChange: boolean;
}

/** The reply of `health_report`; `comparison` is null when no earlier measurement exists. */
export interface HealthReportResponse {
  report: HealthReport;
  ts: number;
  comparison: HealthComparison | null;
}

export interface SnapshotFactor {
  id: string;
  earned: number;
  max: number;
  evidence: string;
}

export interface SnapshotCategory {
  id: string;
  score: number;
  factors: SnapshotFactor[];
}

/** One recorded measurement; the record keeps no factor label. */
export interface HealthSnapshot {
  ts: number;
  overall: number;
  categories: SnapshotCategory[];
}

/** One baseline run: `cpuScore` higher is better, the three timings (whole ms) lower. */
export interface BaselineRun {
  ts: number;
  cpuScore: number;
  memoryTouchMs: number;
  diskWriteMs: number;
  diskRandomReadMs: number;
}

/** The reply of `cpu_benchmark`: iterations per millisecond over `duration_ms`. */
export interface CpuBenchmarkResult {
  score: number;
  duration_ms: number;
}

/** Scores the PC, records the measurement and compares it with the previous one. */
export const healthReport = () => call('health_report');
/** The recorded measurements, oldest first, at most 200. */
export const listHealthHistory = () => call('list_health_history');
/** Measures the baseline (a few seconds) and records it. */
export const runBaseline = () => call('run_baseline');
/** The recorded baseline runs, oldest first, at most 50. */
export const listBaselines = () => call('list_baselines');
/** Runs the CPU benchmark for `budgetMs` (300 to 4000; 1200 when not given). */
export const cpuBenchmark = (budgetMs?: number) =>
  call('cpu_benchmark', budgetMs === undefined ? {} : { budgetMs });
