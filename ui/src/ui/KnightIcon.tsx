// The program's own knight head: logo and the "knight" avatar.
export const KNIGHT_PATH =
  'M6 21h13v-2.2c0-6.3-1.3-12.4-7.6-13.3L10.6 3 9 5.4C6.6 6.6 5 9.6 4.2 12.6l1.9 2.1 3-1.5 1.8.2c-.6 2.2-3.5 3-4.5 5.4z';

export function KnightIcon({ size = 24, class: cls }: { size?: number; class?: string }) {
  return (
    <svg width={size} height={size} viewBox="0 0 24 24" class={cls} aria-hidden="true">
      <path d={KNIGHT_PATH} fill="currentColor" />
    </svg>
  );
}
