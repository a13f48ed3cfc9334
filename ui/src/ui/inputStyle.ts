/** Shared look of text inputs and lists: dark fill, border that turns amber on focus. */
export const INPUT_CLASS =
  'w-full rounded-xl border border-[#27272a] bg-[#09090b] px-3 py-2 text-sm text-zinc-100 placeholder:text-zinc-600 outline-none focus:border-amber-500 focus:outline-none';
