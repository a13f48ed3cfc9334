import { Field } from '../ui/Field';
import { Select } from '../ui/Select';
import { TextInput } from '../ui/TextInput';
import { AI_MODE_OPTIONS } from './settingsText';
import type { TabProps } from './tabProps';

export interface CoachTabProps extends TabProps {
  /** The in-memory coach key and its setter. */
  apiKey: string;
  onApiKey: (key: string) => void;
}

const MONO = 'font-mono';

export function CoachTab({ settings: s, updateSettings: set, apiKey, onApiKey }: CoachTabProps) {
  return (
    <div class="flex flex-col gap-4">
      <Field label="Qui répond quand tu poses une question ?">
        <Select value={s.aiMode} options={AI_MODE_OPTIONS} onChange={(v) => set({ aiMode: v })} />
      </Field>
      {s.aiMode === 'local_ollama' && (
        <>
          <Field label="Adresse d'Ollama">
            <TextInput
              class={MONO}
              value={s.localOllamaUrl}
              spellcheck={false}
              autoComplete="off"
              onInput={(v) => set({ localOllamaUrl: v })}
            />
          </Field>
          <Field label="Modèle">
            <TextInput
              class={MONO}
              value={s.localModel}
              spellcheck={false}
              autoComplete="off"
              onInput={(v) => set({ localModel: v })}
            />
          </Field>
        </>
      )}
      {s.aiMode === 'byok_cloud' && (
        <>
          <Field label="Adresse de l'API">
            <TextInput
              class={MONO}
              value={s.byokBaseUrl}
              spellcheck={false}
              autoComplete="off"
              onInput={(v) => set({ byokBaseUrl: v })}
            />
          </Field>
          <Field label="Modèle">
            <TextInput
              class={MONO}
              value={s.byokModel}
              spellcheck={false}
              autoComplete="off"
              onInput={(v) => set({ byokModel: v })}
            />
          </Field>
          <Field label="Clé API (jamais enregistrée, à ressaisir à chaque ouverture)">
            <TextInput
              type="password"
              class={MONO}
              value={apiKey}
              spellcheck={false}
              autoComplete="off"
              onInput={onApiKey}
            />
          </Field>
        </>
      )}
    </div>
  );
}
