// @vitest-environment node
// The folder layers are held by the lint configuration: a file that breaks one fails `npm run lint`.
import { ESLint } from 'eslint';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';

const UI = fileURLToPath(new URL('..', import.meta.url));
const eslint = new ESLint({ cwd: UI });

/** The rules that report on `code` as if it were the file at `path` (from ui/). */
async function brokenRules(path: string, code: string): Promise<string[]> {
  const [result] = await eslint.lintText(code, { filePath: `${UI}${path}` });
  return result.messages.map((m) => m.ruleId ?? m.message);
}

const IMPORTS = 'no-restricted-imports';
const GLOBALS = 'no-restricted-globals';

describe('folder layers', () => {
  it.each([
    // Domain: pure, imports only itself, chessops, the data tables and signals.
    [
      'src/chess/x.ts',
      "import { invoke } from '../platform/bridge';\nexport const a = invoke;",
      IMPORTS,
    ],
    [
      'src/bot/x.ts',
      "import { serverFetch } from '../server/client';\nexport const a = serverFetch;",
      IMPORTS,
    ],
    ['src/coach/x.ts', "import { Button } from '../ui/Button';\nexport const a = Button;", IMPORTS],
    ['src/coach/x.ts', "import { render } from 'preact';\nexport const a = render;", IMPORTS],
    ['src/chess/x.ts', "export const a = () => fetch('/api/engine/analyze');", GLOBALS],
    ['src/bot/x.ts', 'export const a = () => localStorage.getItem("k");', GLOBALS],
    ['src/coach/x.ts', 'export const a = () => document.title;', GLOBALS],
    // Screens never import one another, nor the frame that wires them.
    [
      'src/settings/x.ts',
      "import { GameLibraryScreen } from '../library/GameLibraryScreen';\nexport const a = GameLibraryScreen;",
      IMPORTS,
    ],
    [
      'src/play/x.ts',
      "import { AppController } from '../app/appController';\nexport const a = AppController;",
      IMPORTS,
    ],
    // The shared pieces and the edges know no screen.
    [
      'src/platform/x.ts',
      "import { SettingsScreen } from '../settings/SettingsScreen';\nexport const a = SettingsScreen;",
      IMPORTS,
    ],
    [
      'src/ui/x.ts',
      "import { BoardView } from '../board/BoardView';\nexport const a = BoardView;",
      IMPORTS,
    ],
    [
      'src/preferences/x.ts',
      "import { HomeScreen } from '../home/HomeScreen';\nexport const a = HomeScreen;",
      IMPORTS,
    ],
    [
      'src/board/x.ts',
      "import { BotPanel } from '../play/BotPanel';\nexport const a = BotPanel;",
      IMPORTS,
    ],
  ])('%s fails on a forbidden import or global', async (path, code, rule) => {
    expect(await brokenRules(path, code)).toContain(rule);
  });

  it.each([
    [
      'src/chess/x.ts',
      "import { parseFen } from 'chessops/fen';\nimport { MoveTree } from './tree';\nexport const a = [parseFen, MoveTree];",
    ],
    [
      'src/coach/x.ts',
      "import { signal } from '@preact/signals';\nimport { lookupOpening } from '../chess/openings';\nexport const a = [signal, lookupOpening];",
    ],
    [
      'src/play/x.ts',
      "import { MoveList } from '../board/MoveList';\nimport { loadSavedGames } from '../savedGames/library';\nimport { Settings } from '../preferences/settings';\nexport const a = [MoveList, loadSavedGames] as unknown as Settings;",
    ],
    [
      'src/app/x.ts',
      "import { SettingsScreen } from '../settings/SettingsScreen';\nimport { invoke } from '../platform/bridge';\nexport const a = [SettingsScreen, invoke];",
    ],
    [
      'src/chess/x.test.ts',
      "import { startLocalServer } from '../server/testing/localTestServer';\nexport const a = startLocalServer;",
    ],
  ])('%s passes with imports its layer allows', async (path, code) => {
    expect(await brokenRules(path, code)).toEqual([]);
  });
});
