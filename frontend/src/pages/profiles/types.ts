// The records the profile commands send and take.

/** A named set of tweak ids; `created_at` is decimal Unix seconds, empty for a preset's set. */
export interface TweakProfile {
  format: number;
  name: string;
  created_at: string;
  tweaks: string[];
}

/** A profile read from a file: the ids kept, and those this version does not accept. */
export interface ImportedProfile {
  profile: TweakProfile;
  unknown: string[];
}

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
