// The comparison of two saved profiles and the tuning report built on it. The command names
// are the back end's, as its command table registers them.
import { call } from './commands';

/** Two saved profiles side by side; the id lists are distinct and sorted by the back end. */
export interface ProfileComparison {
  left_name: string;
  right_name: string;
  common: string[];
  only_left: string[];
  only_right: string[];
  unknown_left_count: number;
  unknown_right_count: number;
}

export interface ComparisonRequest {
  left_name: string;
  right_name: string;
}

export const compareProfiles = (leftName: string, rightName: string) =>
  call('compare_kavrin_profiles', { leftName, rightName });
/** The report's Markdown text; `comparison` null leaves the comparison out. */
export const previewReport = (comparison: ComparisonRequest | null) => call('preview_kavrin_report', { comparison });
/** Answers true when a file was written. */
export const saveReport = (comparison: ComparisonRequest | null) => call('save_kavrin_report', { comparison });
