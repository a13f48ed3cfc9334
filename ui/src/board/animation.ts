/** The widget turns animation off below this many milliseconds. */
export const SHORTEST_WIDGET_ANIMATION_MS = 70;

/**
 * The widget's animation options for the `animationMs` setting: 0 is off; any other value
 * animates, the shortest settings at the widget's shortest duration rather than not at all.
 */
export function widgetAnimation(ms: number): { enabled: boolean; duration: number } {
  if (!(ms > 0)) return { enabled: false, duration: 0 };
  return { enabled: true, duration: Math.max(ms, SHORTEST_WIDGET_ANIMATION_MS) };
}
