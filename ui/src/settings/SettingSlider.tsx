import { Field } from '../ui/Field';

export interface SettingSliderProps {
  label: string;
  /** Shown after the label: "{label} : {valueText}". */
  valueText: string;
  value: number;
  min: number;
  max: number;
  step: number;
  onChange: (value: number) => void;
}

/** A labelled range input; moving it passes the number to `onChange`. */
export function SettingSlider({
  label,
  valueText,
  value,
  min,
  max,
  step,
  onChange,
}: SettingSliderProps) {
  return (
    <Field label={`${label} : ${valueText}`}>
      <input
        type="range"
        min={min}
        max={max}
        step={step}
        value={value}
        onInput={(e) => onChange(Number(e.currentTarget.value))}
        class="w-full cursor-pointer accent-amber-500"
      />
    </Field>
  );
}
