import type { ComponentChildren, HTMLAttributes } from 'preact';

type CardProps = HTMLAttributes<HTMLDivElement> & { children?: ComponentChildren };

/** The rounded translucent box every screen is built from. */
export function Card({ class: cls, children, ...rest }: CardProps) {
  return (
    <div
      {...rest}
      class={`rounded-2xl border border-white/10 bg-[#18181b]/80 p-5 ${(cls as string) ?? ''}`}
    >
      {children}
    </div>
  );
}
