import type { ButtonHTMLAttributes, ComponentChildren } from 'preact';

// "emerald" and "sky" are the diagnosis screen's own accents.
export type ButtonKind = 'primary' | 'secondary' | 'ghost' | 'danger' | 'emerald' | 'sky';

const KIND_CLASS: Record<ButtonKind, string> = {
  primary: 'bg-[#f59e0b] enabled:hover:bg-[#fbbf24] text-[#09090b] font-bold',
  secondary:
    'bg-[#27272a] enabled:hover:bg-[#3f3f46] text-zinc-100 border border-[#3f3f46] font-medium',
  ghost: 'bg-transparent enabled:hover:bg-[#27272a] text-zinc-400 font-medium',
  danger:
    'bg-[#450a0a]/50 enabled:hover:bg-[#7f1d1d]/60 text-[#fecaca] border border-[#991b1b]/60 font-medium',
  emerald: 'bg-emerald-600 enabled:hover:bg-emerald-500 text-white font-bold',
  sky: 'bg-sky-600 enabled:hover:bg-sky-500 text-white font-bold',
};

export type ButtonProps = Omit<ButtonHTMLAttributes<HTMLButtonElement>, 'icon'> & {
  kind?: ButtonKind;
  /** Drawn before the label. */
  icon?: ComponentChildren;
  children?: ComponentChildren;
};

export function Button({
  kind = 'secondary',
  icon,
  children,
  class: cls,
  type = 'button',
  ...rest
}: ButtonProps) {
  return (
    <button
      {...rest}
      type={type}
      class={`inline-flex items-center justify-center gap-2 rounded-xl px-3 py-2 text-sm transition-colors disabled:cursor-not-allowed disabled:opacity-40 ${KIND_CLASS[kind]} ${(cls as string) ?? ''}`}
    >
      {icon}
      {children}
    </button>
  );
}
