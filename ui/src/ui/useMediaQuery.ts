import { useEffect, useState } from 'preact/hooks';

/** Whether the window matches a media query, following its changes. */
export function useMediaQuery(query: string): boolean {
  const read = () => typeof window !== 'undefined' && !!window.matchMedia?.(query).matches;
  const [matches, setMatches] = useState(read);
  useEffect(() => {
    const list = window.matchMedia?.(query);
    if (!list) return;
    const onChange = () => setMatches(list.matches);
    onChange();
    list.addEventListener('change', onChange);
    return () => list.removeEventListener('change', onChange);
  }, [query]);
  return matches;
}

/** The board screens' two-column layout (Tailwind's "lg"). */
export const WIDE_LAYOUT = '(min-width: 1024px)';
