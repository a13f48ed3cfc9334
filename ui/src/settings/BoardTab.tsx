import { BOARD_THEMES, boardThemeById } from '../board/themes';
import { CheckboxRow } from '../ui/CheckboxRow';
import { Field } from '../ui/Field';
import { Select } from '../ui/Select';
import { SettingSlider } from './SettingSlider';
import { animationText, NOTATION_OPTIONS } from './settingsText';
import type { TabProps } from './tabProps';

function ThemePicker({ settings, updateSettings }: TabProps) {
  const chosen = boardThemeById(settings.boardTheme).id;
  return (
    <fieldset>
      <legend class="mb-2 text-xs font-medium text-zinc-400">Couleurs du plateau</legend>
      <div class="flex flex-wrap gap-2">
        {BOARD_THEMES.map((theme) => {
          const on = theme.id === chosen;
          return (
            <button
              key={theme.id}
              type="button"
              aria-pressed={on}
              data-theme={theme.id}
              onClick={() => updateSettings({ boardTheme: theme.id })}
              class={`flex flex-col items-center gap-1.5 rounded-xl border-2 p-2 text-xs transition-colors ${
                on
                  ? 'border-amber-500 font-semibold text-amber-400'
                  : 'border-transparent text-zinc-400 hover:border-zinc-700 hover:text-zinc-200'
              }`}
            >
              <span
                class="block h-8 w-16 overflow-hidden rounded-md"
                style={{
                  background: `linear-gradient(to right, ${theme.light} 50%, ${theme.dark} 50%)`,
                }}
                aria-hidden
              />
              {theme.label}
            </button>
          );
        })}
      </div>
    </fieldset>
  );
}

export function BoardTab(props: TabProps) {
  const { settings: s, updateSettings: set } = props;
  return (
    <div class="flex flex-col gap-4">
      <ThemePicker {...props} />
      <div class="flex flex-col">
        <CheckboxRow
          label="Coordonnées (a-h, 1-8)"
          checked={s.coordinates}
          onChange={(v) => set({ coordinates: v })}
        />
        <CheckboxRow
          label="Montrer les coups possibles"
          checked={s.showDests}
          onChange={(v) => set({ showDests: v })}
        />
        <CheckboxRow
          label="Surligner le dernier coup"
          checked={s.highlightLastMove}
          onChange={(v) => set({ highlightLastMove: v })}
        />
      </div>
      <SettingSlider
        label="Animation des pièces"
        valueText={animationText(s.animationMs)}
        value={s.animationMs}
        min={0}
        max={400}
        step={50}
        onChange={(v) => set({ animationMs: v })}
      />
      <Field label="Notation des coups">
        <Select
          value={s.notation}
          options={NOTATION_OPTIONS}
          onChange={(v) => set({ notation: v })}
        />
      </Field>
      <CheckboxRow
        label="Flèche du meilleur coup pendant l'analyse libre"
        checked={s.showEngineArrows}
        onChange={(v) => set({ showEngineArrows: v })}
      />
    </div>
  );
}
