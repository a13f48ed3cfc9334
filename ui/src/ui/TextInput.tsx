import type { TargetedFocusEvent, TargetedKeyboardEvent } from 'preact';
import { INPUT_CLASS } from './inputStyle';

export interface TextInputProps {
  value: string;
  onInput: (value: string) => void;
  type?: 'text' | 'search' | 'url' | 'password' | 'number';
  placeholder?: string;
  maxLength?: number;
  id?: string;
  name?: string;
  class?: string;
  disabled?: boolean;
  autoComplete?: string;
  spellcheck?: boolean;
  'aria-label'?: string;
  onKeyDown?: (e: TargetedKeyboardEvent<HTMLInputElement>) => void;
  onBlur?: (e: TargetedFocusEvent<HTMLInputElement>) => void;
}

export function TextInput({ value, onInput, class: cls, type = 'text', ...rest }: TextInputProps) {
  return (
    <input
      {...rest}
      type={type as 'text'}
      value={value}
      onInput={(e) => onInput(e.currentTarget.value)}
      class={`${INPUT_CLASS} ${cls ?? ''}`}
    />
  );
}
