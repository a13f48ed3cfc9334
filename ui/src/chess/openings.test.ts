import openings from '@data/openings.json';
import { describe, expect, it } from 'vitest';
import families from '@data/opening-families.json';
import { lookupOpening, openingLabel } from './openings';
import { MoveTree } from './tree';

const m = (text: string) => (text ? text.split(' ') : []);

describe('lookupOpening', () => {
  it.each([
    ['e4 e5 Nf3 Nc6 Bc4 Bc5 c3', 'C50', 'Partie Italienne (Giuoco Piano)'],
    ['e4 e5 Nf3 Nc6 Bc4 Bc5 b4', 'C51', 'Gambit Evans'],
    ['c4 e5', 'A10', 'Ouverture Anglaise'],
    ['e4', 'B00', 'Ouverture du Pion Roi'],
    ['e4 e5 Nf3 Nf6 Nxe5 Nc6', 'C42', 'Gambit Stafford'],
    // Two entries of three moves for London set-ups; the move list decides.
    ['d4 Nf6 Bf4 e6', 'A45', 'Système de Londres'],
    ['d4 d5 Bf4', 'D02', 'Système de Londres'],
    ['e4 c5 Nf3 d6 d4 cxd4 Nxd4 Nf6 Nc3 a6 Be3', 'B90', 'Sicilienne : Variante Najdorf'],
  ])('%s is %s', (moves, eco, name) => {
    expect(lookupOpening(m(moves))).toEqual({ eco, name });
  });

  it.each([[''], ['g3'], ['Nc3 d5']])('%j has no name', (moves) => {
    expect(lookupOpening(m(moves))).toBeNull();
  });

  it('compares check signs too', () => {
    // 3.Bb5+ is not the Ruy Lopez's 3.Bb5.
    expect(lookupOpening(m('e4 e5 Nf3 Nc6 Bb5+'))?.eco).toBe('C40');
  });

  it('keeps the longest match, the earlier entry winning a tie', () => {
    const table = [
      { eco: 'X1', name: 'court', moves: ['e4'] },
      { eco: 'X2', name: 'premier', moves: ['e4', 'e5'] },
      { eco: 'X3', name: 'second', moves: ['e4', 'e5'] },
      { eco: 'X4', name: 'trop long', moves: ['e4', 'e5', 'Nf3'] },
      { eco: 'X5', name: 'autre', moves: ['e4', 'c5'] },
    ];
    expect(lookupOpening(m('e4 e5 Nc3'), table)).toEqual({ eco: 'X2', name: 'premier' });
    expect(lookupOpening(m('e4 e5 Nf3 Nc6'), table)?.eco).toBe('X4');
    expect(lookupOpening(m('e4 d5'), table)?.eco).toBe('X1');
  });

  it('holds 69 playable lines whose SAN is exactly what the rules library writes', () => {
    expect(openings).toHaveLength(69);
    for (const entry of openings) {
      const tree = new MoveTree();
      for (const san of entry.moves) expect(tree.playSan(san)?.san, entry.name).toBe(san);
    }
  });
});

describe('openingLabel', () => {
  it.each([
    ['', 'Position de départ'],
    ['a3', 'Ouverture Anderssen'],
    ['a3 e5 b4', 'Ouverture Anderssen'],
    ['e4 e5 Nf3 d6', 'Défense Philidor'],
    ['e4 e5 Nf3 d6 d4 exd4', 'Défense Philidor'],
    ['g3 d5 Bg2', 'Ouverture Benko (fianchetto roi)'],
    ['Nc3 d5', 'Ouverture Van Geet'],
    ['e4 e5 Nf3 Nc6 Bc4 Bc5 c3 Nf6 d4', 'Partie Italienne (Giuoco Piano)'],
  ])('%j reads %s', (moves, label) => {
    expect(openingLabel(m(moves))).toBe(label);
  });

  it('names every first move, and a set-up position as such', () => {
    const tree = new MoveTree();
    for (const [uci] of tree.getLegalDests()) {
      for (const to of tree.getLegalDests().get(uci)!) {
        const node = tree.playUci(uci + to)!;
        expect(openingLabel([node.san!]), node.san!).not.toBe('Ouverture irrégulière');
        tree.goBack();
      }
    }
    expect(Object.keys(families)).toHaveLength(20);
    expect(openingLabel(['Kd2'], '8/8/8/4k3/8/8/8/4K3 w - - 0 1')).toBe('Position personnalisée');
  });
});
