import type { ComponentChildren } from 'preact';

/** A label above any control. */
export function Field({
  label,
  children,
  class: cls,
}: {
  label: ComponentChildren;
  children?: ComponentChildren;
  class?: string;
}) {
  return (
    <label class={`block ${cls ?? ''}`}>
      <span class="mb-1.5 block text-xs font-medium text-zinc-400">{label}</span>
      {children}
    </label>
  );
}
