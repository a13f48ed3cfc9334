import { ChevronDown } from 'lucide-preact';
import { INPUT_CLASS } from './inputStyle';

export interface SelectOption<V extends string | number> {
  value: V;
  label: string;
}

export interface SelectProps<V extends string | number> {
  value: V;
  options: readonly SelectOption<V>[];
  onChange: (value: V) => void;
  id?: string;
  disabled?: boolean;
  'aria-label'?: string;
}

/** A native list with its own chevron; option values keep their type (numbers stay numbers). */
export function Select<V extends string | number>({
  value,
  options,
  onChange,
  ...rest
}: SelectProps<V>) {
  const index = options.findIndex((o) => o.value === value);
  return (
    <div class="relative">
      <select
        {...rest}
        value={String(index)}
        onChange={(e) => {
          const chosen = options[Number(e.currentTarget.value)];
          if (chosen) onChange(chosen.value);
        }}
        class={`${INPUT_CLASS} cursor-pointer appearance-none pr-9`}
      >
        {index < 0 && <option value="-1" disabled hidden />}
        {options.map((o, i) => (
          <option key={i} value={String(i)}>
            {o.label}
          </option>
        ))}
      </select>
      <ChevronDown
        size={16}
        class="pointer-events-none absolute top-1/2 right-3 -translate-y-1/2 text-zinc-500"
      />
    </div>
  );
}
