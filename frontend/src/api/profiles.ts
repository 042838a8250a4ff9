// The saved profiles and the profile files: the records the profile commands send and take.
import { call } from './commands';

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

export const listProfiles = () => call('list_profiles');
/** The tweaks applied now as a profile of that name; it is not saved yet. */
export const captureProfile = (name: string) => call('capture_profile', { name });
export const saveProfile = (profile: TweakProfile) => call('save_profile', { profile });
export const deleteProfile = (name: string) => call('delete_profile', { name });
export const writeProfileFile = (path: string, profile: TweakProfile) => call('write_profile_file', { path, profile });
export const readProfileFile = (path: string) => call('read_profile_file', { path });
