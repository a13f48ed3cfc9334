import type { ComponentChildren } from 'preact';
import { useState } from 'preact/hooks';

export interface RemotePictureProps {
  src: string | undefined;
  size: number;
  alt: string;
  /** Drawn when there is no address or the picture does not load. */
  fallback: ComponentChildren;
}

/** A picture from another site (a Chess.com avatar), with a drawing of ours when it fails. */
export function RemotePicture({ src, size, alt, fallback }: RemotePictureProps) {
  const [failed, setFailed] = useState<string | null>(null);
  if (!src || failed === src) return <>{fallback}</>;
  return (
    <img
      src={src}
      alt={alt}
      width={size}
      height={size}
      loading="lazy"
      referrerpolicy="no-referrer"
      class="shrink-0 rounded-xl bg-zinc-800 object-cover"
      style={{ width: size, height: size }}
      onError={() => setFailed(src)}
    />
  );
}
