// One file of a finder's list: its tick box, an optional size and the full path on one line. A
// click anywhere on the row toggles the tick.
export interface FileRowProps {
  path: string;
  size?: string;
  ticked: boolean;
  onToggle: (path: string) => void;
}

export function FileRow({ path, size, ticked, onToggle }: FileRowProps) {
  return (
    <label className="finder-row" data-testid="file-row">
      <input type="checkbox" checked={ticked} onChange={() => onToggle(path)} />
      {size !== undefined && <span className="finder-size">{size}</span>}
      <span className="finder-path" title={path}>
        {path}
      </span>
    </label>
  );
}
