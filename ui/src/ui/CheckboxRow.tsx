import type { ComponentChildren } from 'preact';

export interface CheckboxRowProps {
  label: ComponentChildren;
  hint?: ComponentChildren;
  checked: boolean;
  onChange: (checked: boolean) => void;
  disabled?: boolean;
}

/** The whole row is the label, so a click anywhere flips the box. */
export function CheckboxRow({ label, hint, checked, onChange, disabled }: CheckboxRowProps) {
  return (
    <label
      class={`flex cursor-pointer items-center justify-between gap-4 rounded-xl px-1 py-2 ${disabled ? 'cursor-not-allowed opacity-40' : ''}`}
    >
      <span class="min-w-0">
        <span class="block text-sm text-zinc-100">{label}</span>
        {hint !== undefined && <span class="block text-xs text-zinc-500">{hint}</span>}
      </span>
      <input
        type="checkbox"
        class="h-4 w-4 shrink-0 cursor-pointer accent-amber-500"
        checked={checked}
        disabled={disabled}
        onChange={(e) => onChange(e.currentTarget.checked)}
      />
    </label>
  );
}
