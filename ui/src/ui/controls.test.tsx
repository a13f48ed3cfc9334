import { fireEvent, render } from '@testing-library/preact';
import { describe, expect, it, vi } from 'vitest';
import { CheckboxRow } from './CheckboxRow';
import { Select } from './Select';

describe('common controls', () => {
  it('a list hands back the option value with its own type', () => {
    const onChange = vi.fn();
    const { getByRole } = render(
      <Select
        value={2}
        onChange={onChange}
        options={[
          { value: 0, label: 'Sans pendule' },
          { value: 2, label: 'Blitz 3+2' },
          { value: 4, label: 'Rapide 10+0' },
        ]}
      />,
    );
    const select = getByRole('combobox') as HTMLSelectElement;
    expect(select.selectedOptions[0].textContent).toBe('Blitz 3+2');
    fireEvent.change(select, { target: { value: '2' } });
    expect(onChange).toHaveBeenCalledWith(4);
  });

  it('a click on the label text of a checkbox row flips it', () => {
    const onChange = vi.fn();
    const { getByText } = render(
      <CheckboxRow
        label="Sons"
        hint="Coups et fin de partie"
        checked={false}
        onChange={onChange}
      />,
    );
    fireEvent.click(getByText('Coups et fin de partie'));
    expect(onChange).toHaveBeenCalledWith(true);
  });
});
