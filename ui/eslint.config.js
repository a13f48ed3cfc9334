import js from '@eslint/js';
import globals from 'globals';
import tseslint from 'typescript-eslint';

// The layers of src/, written once: each folder and the folders its product code may import.
// Domain code is pure (no network, host or DOM), platform/ is the only code touching the host or
// the browser, server/ is the companion server's client, screens never import one another and
// only app/ (with main.tsx) wires everything. Tests and testing/ helpers wire like app/ does.
const DOMAIN = ['chess', 'bot', 'coach', 'common'];
const MODELS = ['preferences', 'backup', 'savedGames', 'explorer'];
const EDGES = ['platform', 'server'];
const SCREENS = [
  'home',
  'library',
  'settings',
  'analysis',
  'play',
  'rooms',
  'profile',
  'diagnosis',
];
const SHARED_VIEWS = ['board', 'ui'];
const ALL = [...DOMAIN, ...MODELS, ...EDGES, ...SCREENS, ...SHARED_VIEWS, 'app'];

export const LAYERS = {
  ...Object.fromEntries(DOMAIN.map((d) => [d, DOMAIN])),
  platform: [...DOMAIN, ...MODELS, 'platform'],
  server: [...DOMAIN, ...EDGES],
  ...Object.fromEntries(MODELS.map((m) => [m, [...DOMAIN, ...MODELS, ...EDGES]])),
  ui: [...DOMAIN, ...MODELS, 'ui'],
  board: [...DOMAIN, ...MODELS, ...EDGES, ...SHARED_VIEWS],
  ...Object.fromEntries(
    SCREENS.map((s) => [s, [...DOMAIN, ...MODELS, ...EDGES, ...SHARED_VIEWS, s]]),
  ),
};

/** Libraries the domain may use besides its own folders: chess rules, data tables, signals. */
const DOMAIN_PACKAGES = /^(?!chessops(\/|$)|@data\/|@preact\/signals$|\.\.?\/)/;
/** What reaches the network, the host or the page. */
const IO_GLOBALS = [
  'fetch',
  'window',
  'document',
  'localStorage',
  'sessionStorage',
  'indexedDB',
  'navigator',
  'location',
  'history',
  'XMLHttpRequest',
  'WebSocket',
  'EventSource',
  'Worker',
  'MessageChannel',
  'BroadcastChannel',
  'self',
].map((name) => ({
  name,
  message: 'Domain code does no I/O: take it as a function that app/ wires.',
}));

const TESTS = ['**/*.test.*', '**/testing/**'];

function layerRules(folder) {
  const banned = ALL.filter((f) => !LAYERS[folder].includes(f));
  const patterns = [
    {
      regex: `^(\\.\\./)+(${banned.join('|')})(/|$)`,
      message: `${folder}/ may import only ${LAYERS[folder].join(', ')} (see ui/eslint.config.js).`,
    },
  ];
  if (DOMAIN.includes(folder))
    patterns.push({
      regex: DOMAIN_PACKAGES.source,
      message: 'Domain code imports only its own folders, chessops, @data and signals.',
    });
  return {
    files: [`src/${folder}/**/*.{ts,tsx}`],
    ignores: TESTS,
    rules: {
      'no-restricted-imports': ['error', { patterns }],
      ...(DOMAIN.includes(folder) ? { 'no-restricted-globals': ['error', ...IO_GLOBALS] } : {}),
    },
  };
}

export default tseslint.config(
  { ignores: ['dist', 'node_modules'] },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  {
    languageOptions: { globals: { ...globals.browser, ...globals.node } },
    rules: {
      '@typescript-eslint/no-unused-vars': ['error', { argsIgnorePattern: '^_' }],
    },
  },
  ...Object.keys(LAYERS).map(layerRules),
);
