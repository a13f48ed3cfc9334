import {
  Cat,
  Crown,
  Flame,
  Ghost,
  Rocket,
  Shield,
  Star,
  Swords,
  Zap,
  type LucideIcon,
} from 'lucide-preact';
import { KnightIcon } from './KnightIcon';
import { avatarColorOf, avatarIdOf, type AvatarId } from '../preferences/settings';

const ICONS: Record<Exclude<AvatarId, 'knight'>, LucideIcon> = {
  crown: Crown,
  shield: Shield,
  swords: Swords,
  flame: Flame,
  zap: Zap,
  rocket: Rocket,
  star: Star,
  ghost: Ghost,
  cat: Cat,
};

export interface AvatarTileProps {
  avatar: string;
  color: string;
  size?: number;
}

/** The avatar drawing at half the tile size on its colour; unknown ids fall back to knight/amber. */
export function AvatarTile({ avatar, color, size = 36 }: AvatarTileProps) {
  const id = avatarIdOf(avatar);
  const tone = avatarColorOf(color);
  const inner = Math.round(size / 2);
  const Icon = id === 'knight' ? null : ICONS[id];
  return (
    <span
      class="inline-flex shrink-0 items-center justify-center rounded-xl"
      style={{ width: size, height: size, background: tone.background, color: tone.foreground }}
      data-avatar={id}
    >
      {Icon ? <Icon size={inner} aria-hidden /> : <KnightIcon size={inner} />}
    </span>
  );
}
