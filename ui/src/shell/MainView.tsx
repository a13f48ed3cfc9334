import { KnightIcon } from './KnightIcon';

export function MainView() {
  return (
    <div class="min-h-screen bg-[#0c0d10] text-zinc-100">
      <header class="sticky top-0 z-20 flex h-14 items-center gap-3 border-b border-white/10 bg-zinc-950/80 px-4 backdrop-blur">
        <span class="flex h-9 w-9 items-center justify-center rounded-xl bg-amber-500 text-zinc-950">
          <KnightIcon size={22} />
        </span>
        <span class="text-lg font-black tracking-tight">PawnForge</span>
      </header>
    </div>
  );
}
