import { CheckboxRow } from '../ui/CheckboxRow';
import { SettingSlider } from './SettingSlider';
import { volumeText } from './settingsText';
import type { TabProps } from './tabProps';

export function SoundTab({ settings: s, updateSettings: set }: TabProps) {
  return (
    <div class="flex flex-col gap-4">
      <CheckboxRow label="Sons activés" checked={!s.muted} onChange={(on) => set({ muted: !on })} />
      <SettingSlider
        label="Volume"
        valueText={volumeText(s.volume)}
        value={s.volume}
        min={0}
        max={1}
        step={0.05}
        onChange={(v) => set({ volume: v })}
      />
    </div>
  );
}
