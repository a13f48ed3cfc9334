import { PLAYSTYLES } from '../bot/playstyles';
import { CheckboxRow } from '../ui/CheckboxRow';
import { Field } from '../ui/Field';
import { Select } from '../ui/Select';
import { SettingSlider } from './SettingSlider';
import { BOT_DELAY_OPTIONS, eloText } from './settingsText';
import type { TabProps } from './tabProps';

const STYLE_OPTIONS = PLAYSTYLES.map((p) => ({ value: p.id as string, label: p.label }));
const REVIEW_OPTIONS = [
  { value: 'quick' as const, label: 'Rapide' },
  { value: 'deep' as const, label: 'Approfondi' },
];
const LINE_OPTIONS = [1, 2, 3, 4, 5].map((n) => ({ value: n, label: String(n) }));

export function GameTab({
  settings: s,
  updateSettings: set,
  timeControlLabels,
}: TabProps & { timeControlLabels: readonly string[] }) {
  const timeOptions = timeControlLabels.map((label, i) => ({ value: i, label }));
  return (
    <div class="flex flex-col gap-4">
      <SettingSlider
        label="Force du bot par défaut"
        valueText={eloText(s.botElo)}
        value={s.botElo}
        min={400}
        max={3000}
        step={100}
        onChange={(v) => set({ botElo: v })}
      />
      <Field label="Style du bot par défaut">
        <Select
          value={s.botPlaystyle}
          options={STYLE_OPTIONS}
          onChange={(v) => set({ botPlaystyle: v })}
        />
      </Field>
      <Field label="Cadence contre un bot">
        <Select
          value={s.botTimeIdx}
          options={timeOptions}
          onChange={(v) => set({ botTimeIdx: v })}
        />
      </Field>
      <Field label="Vitesse de réponse du bot">
        <Select
          value={s.botDelayMs}
          options={BOT_DELAY_OPTIONS}
          onChange={(v) => set({ botDelayMs: v })}
        />
      </Field>
      <Field label="Bilan">
        <Select
          value={s.reviewBudget}
          options={REVIEW_OPTIONS}
          onChange={(v) => set({ reviewBudget: v })}
        />
      </Field>
      <Field label="Lignes du moteur">
        <Select
          value={s.engineLines}
          options={LINE_OPTIONS}
          onChange={(v) => set({ engineLines: v })}
        />
      </Field>
      <div class="flex flex-col">
        <CheckboxRow
          label="Barre d'évaluation pendant la partie"
          hint="Elle se met à jour une fois que le bot a répondu"
          checked={s.showEvalInMatch}
          onChange={(v) => set({ showEvalInMatch: v })}
        />
        <CheckboxRow
          label="Le bot commente ses coups"
          checked={s.showBotChat}
          onChange={(v) => set({ showBotChat: v })}
        />
        <CheckboxRow
          label="Promotion automatique en dame"
          checked={s.autoQueen}
          onChange={(v) => set({ autoQueen: v })}
        />
        <CheckboxRow
          label="Confirmer avant d'abandonner"
          checked={s.confirmResign}
          onChange={(v) => set({ confirmResign: v })}
        />
      </div>
    </div>
  );
}
