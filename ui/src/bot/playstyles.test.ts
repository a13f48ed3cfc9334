import { describe, expect, it } from 'vitest';
import { pickChatLine, playstyleById, PLAYSTYLES } from './playstyles';

describe('playstyles', () => {
  it('lists the seven styles in their fixed order with their numbers', () => {
    const rows = PLAYSTYLES.map((p) => [
      p.id,
      p.label,
      p.contempt,
      p.weights.kingAttack,
      p.weights.solidity,
      p.weights.tacticalTension,
      p.weights.simplification,
    ]);
    expect(rows).toEqual([
      ['human_balanced', 'Équilibré (Humain)', 0, 1, 1, 1, 1],
      ['aggressive', 'Agressif / Attaque Roi', 35, 2.2, 0.4, 1.6, 0.1],
      ['defensive', 'Défensif / Muraille', -15, 0.4, 2.3, 0.5, 1.5],
      ['tricky', 'Gambit / Piégeur', 45, 1.8, 0.4, 2.3, 0.1],
      ['positional', 'Positionnel / Classique', 10, 0.8, 1.9, 0.8, 1.1],
      ['grinder', 'Technicien de Finales', 15, 0.4, 1.6, 0.4, 2.4],
      ['chaotic', 'Chaotique', 50, 1.7, 0.2, 2.4, 0],
    ]);
  });

  it('gives every style three chat lines and one emoji, with the presentation selector where needed', () => {
    const withSelector = PLAYSTYLES.filter((p) => p.emoji.endsWith('\uFE0F')).map((p) => p.id);
    expect(withSelector).toEqual(['aggressive', 'defensive', 'positional', 'chaotic']);
    for (const p of PLAYSTYLES) expect(p.chatLines).toHaveLength(3);
    expect(playstyleById('grinder')?.chatLines[2]).toBe(
      'La technique pure en finale fera la différence.',
    );
  });

  it('finds styles by id and nothing for an unknown one', () => {
    expect(playstyleById('tricky')?.label).toBe('Gambit / Piégeur');
    expect(playstyleById('berserk')).toBeUndefined();
  });

  it.each([
    [0, 0],
    [0.34, 1],
    [0.9999, 2],
  ])('picks a chat line uniformly: r = %d gives line %i', (r, index) => {
    const style = playstyleById('chaotic')!;
    expect(pickChatLine(style, () => r)).toBe(style.chatLines[index]);
  });
});
