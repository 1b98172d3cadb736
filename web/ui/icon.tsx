// Line icons: one path each on a 24 × 24 view box, stroked in the text colour.

export const ICON_PATHS: Readonly<Record<string, string>> = {
  search: 'M11 5a6 6 0 1 0 0 12 6 6 0 0 0 0-12zm9 15-4.6-4.6',
};

export function Icon({ name, size = 16 }: { name: string; size?: number }) {
  const path = Object.hasOwn(ICON_PATHS, name) ? ICON_PATHS[name] : undefined;
  return (
    <svg
      width={size}
      height={size}
      viewBox="0 0 24 24"
      fill="none"
      stroke="currentColor"
      stroke-width="1.6"
      stroke-linecap="round"
      stroke-linejoin="round"
      aria-hidden="true"
    >
      {path && <path d={path} />}
    </svg>
  );
}
