import type { JSX } from 'preact';
import { INPUT_CLASS } from './inputStyle';

export type TextInputProps = Omit<JSX.InputHTMLAttributes<HTMLInputElement>, 'onInput'> & {
  value: string;
  onInput: (value: string) => void;
};

export function TextInput({ value, onInput, class: cls, type = 'text', ...rest }: TextInputProps) {
  return (
    <input
      {...rest}
      type={type}
      value={value}
      onInput={(e) => onInput(e.currentTarget.value)}
      class={`${INPUT_CLASS} ${(cls as string) ?? ''}`}
    />
  );
}
