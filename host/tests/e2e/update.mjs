// A self-update in the real window: the program runs from an archive install in a temporary
// folder and asks a loopback HTTPS update server (its own certificate authority, a minisign key
// pair made here) for a release. The home screen offers it; a download whose bytes were changed
// is refused and leaves the install as it was; pressing again downloads from zero, shows the
// percentage, installs the release beside the running copy and restarts into it.
//   node update.mjs <program built with its update settings from the environment> <sign-release>
// Run it inside its own D-Bus session (see ./run).
import { strict as assert } from 'node:assert';
import { execFileSync, spawn } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import {
  chmodSync,
  copyFileSync,
  existsSync,
  mkdirSync,
  mkdtempSync,
  readdirSync,
  readFileSync,
  rmSync,
  statSync,
  writeFileSync,
} from 'node:fs';
import { createServer as createHttpsServer } from 'node:https';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { offMachine } from '../../../ui/e2e/loopback.mjs';
import { startDriver, until } from './driver.mjs';

const [program, signRelease] = process.argv.slice(2);
assert.ok(program && existsSync(program), `program not found: ${program}`);
assert.ok(signRelease && existsSync(signRelease), `sign-release not found: ${signRelease}`);
const marker = join(dirname(fileURLToPath(import.meta.url)), '../../packaging/archive-marker');

const scratch = mkdtempSync(join(tmpdir(), 'pawnforge-update-e2e-'));
const at = (...parts) => join(scratch, ...parts);
const run = (file, args) => execFileSync(file, args, { stdio: ['ignore', 'pipe', 'pipe'] });

// --- Trust: a certificate authority and a server certificate for 127.0.0.1 -----------------------
mkdirSync(at('tls'));
const ec = ['-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes'];
run('openssl', [
  'req',
  '-x509',
  ...ec,
  '-days',
  '2',
  '-subj',
  '/CN=PawnForge e2e CA',
  '-keyout',
  at('tls/ca.key'),
  '-out',
  at('tls/ca.pem'),
  '-addext',
  'basicConstraints=critical,CA:TRUE',
  '-addext',
  'keyUsage=critical,keyCertSign',
]);
run('openssl', [
  'req',
  ...ec,
  '-subj',
  '/CN=127.0.0.1',
  '-keyout',
  at('tls/server.key'),
  '-out',
  at('tls/server.csr'),
]);
writeFileSync(at('tls/server.ext'), 'subjectAltName=IP:127.0.0.1\n');
run('openssl', [
  'x509',
  '-req',
  '-in',
  at('tls/server.csr'),
  '-CA',
  at('tls/ca.pem'),
  '-CAkey',
  at('tls/ca.key'),
  '-CAcreateserial',
  '-days',
  '2',
  '-extfile',
  at('tls/server.ext'),
  '-out',
  at('tls/server.pem'),
]);

// --- The update server: the release description, then the archive it names ------------------------
let description = '';
let archive = Buffer.alloc(0);
let hold = null; // while set, the archive stops half-way until it resolves
const served = [];
const server = createHttpsServer(
  { key: readFileSync(at('tls/server.key')), cert: readFileSync(at('tls/server.pem')) },
  async (req, res) => {
    served.push(req.url);
    if (req.url === '/updates/latest.json') {
      res.writeHead(200, { 'Content-Type': 'application/json' });
      return res.end(description);
    }
    if (req.url !== '/releases/pawnforge-0.6.0-linux-x86_64.tar.gz') {
      res.writeHead(404);
      return res.end();
    }
    const bytes = archive;
    res.writeHead(200, { 'Content-Type': 'application/gzip', 'Content-Length': bytes.length });
    if (!hold) return res.end(bytes);
    const half = bytes.length >> 1;
    res.write(bytes.subarray(0, half));
    await hold.released;
    res.end(bytes.subarray(half));
  },
);
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const origin = `https://127.0.0.1:${server.address().port}`;

// --- The release 0.6.0, signed with a key made here ------------------------------------------------
// Its program only notes that it started, with the arguments the restart gave it.
const started = at('started.log');
mkdirSync(at('release/pawnforge'), { recursive: true });
writeFileSync(
  at('release/pawnforge/pawnforge'),
  '#!/bin/sh\necho "0.6.0 started" >>"$PAWNFORGE_E2E_STARTED"\n',
);
chmodSync(at('release/pawnforge/pawnforge'), 0o755);
copyFileSync(marker, at('release/pawnforge/.pawnforge-archive'));
// Large enough for progress messages between "Started" and "Finished".
writeFileSync(at('release/pawnforge/filler.bin'), randomBytes(900 * 1024));
const archiveFile = at('pawnforge-0.6.0-linux-x86_64.tar.gz');
run('tar', ['-C', at('release'), '-czf', archiveFile, 'pawnforge']);
run('minisign', ['-G', '-W', '-p', at('key.pub'), '-s', at('key.sec')]);
writeFileSync(at('notes.txt'), 'Nouveautés :\n- revue plus rapide');
run(signRelease, [
  archiveFile,
  '0.6.0',
  `${origin}/releases/pawnforge-0.6.0-linux-x86_64.tar.gz`,
  '--key',
  at('key.sec'),
  '--notes',
  at('notes.txt'),
  '--out',
  at('latest.json'),
]);
description = readFileSync(at('latest.json'), 'utf8');
const goodArchive = readFileSync(archiveFile);
const tampered = Buffer.from(goodArchive);
tampered[tampered.length >> 1] ^= 0x01;

// --- The archive install of 0.5.1 that the test updates --------------------------------------------
const installDir = at('apps/pawnforge');
mkdirSync(installDir, { recursive: true });
copyFileSync(program, join(installDir, 'pawnforge'));
chmodSync(join(installDir, 'pawnforge'), 0o755);
copyFileSync(marker, join(installDir, '.pawnforge-archive'));
const oldSize = statSync(program).size;

const cacheFolder = at('cache/com.pawnforge.desktop');
const programEnv = {
  ...process.env,
  XDG_DATA_HOME: at('data'),
  XDG_CACHE_HOME: at('cache'),
  MESA_SHADER_CACHE_DISABLE: 'true',
  PAWNFORGE_E2E_UPDATE_ENDPOINT: `${origin}/updates/latest.json`,
  PAWNFORGE_E2E_UPDATE_PUBKEY: readFileSync(at('key.pub')).toString('base64'),
  PAWNFORGE_E2E_UPDATE_CAFILE: at('tls/ca.pem'),
  PAWNFORGE_E2E_STARTED: started,
  // Every request the page makes lands here; the end checks that none left the machine.
  PAWNFORGE_REQUEST_LOG: at('requests.log'),
};

// --- WebDriver ------------------------------------------------------------------------------------
const driver = await startDriver(programEnv);
const { inPage, find, click } = driver;

const banner = async () =>
  (
    await inPage(`const b = document.querySelector('[data-testid="update-banner"]');
    if (!b) return null;
    const button = b.querySelector('button');
    return { text: b.innerText, button: button.textContent.trim(), disabled: button.disabled,
             alert: b.querySelector('[role="alert"]')?.textContent ?? null };`)
  ).value;

async function pressInstall() {
  await click(await find("//section[@data-testid='update-banner']//button"));
}

const installed = () => readdirSync(installDir).sort();
const cached = () =>
  (existsSync(cacheFolder) ? readdirSync(cacheFolder) : []).filter(
    (n) => n.endsWith('.tar.gz') || n.endsWith('.part'),
  );

let failure = null;
try {
  await driver.open(join(installDir, 'pawnforge'));

  // The home screen asks for a release as it is shown.
  const offered = await until('the update banner', banner);
  assert.match(offered.text, /Mise à jour 0\.6\.0 disponible/);
  assert.match(offered.text, /Nouveautés :\n- revue plus rapide/);
  assert.equal(offered.button, 'Installer et redémarrer');
  assert.deepEqual(served, ['/updates/latest.json']);

  // One byte changed on the way: refused, deleted, nothing installed, and the button works again.
  archive = tampered;
  await pressInstall();
  const refused = await until('the refusal', async () =>
    (await banner())?.alert ? banner() : null,
  );
  assert.equal(
    refused.alert,
    'Mise à jour impossible : Signature refusée : le fichier téléchargé ne correspond pas à sa signature',
  );
  assert.equal(refused.button, 'Installer et redémarrer');
  assert.equal(refused.disabled, false);
  assert.deepEqual(installed(), ['.pawnforge-archive', 'pawnforge']);
  assert.equal(statSync(join(installDir, 'pawnforge')).size, oldSize);
  assert.deepEqual(cached(), []);
  assert.deepEqual(readdirSync(at('apps')), ['pawnforge']);

  // The good bytes: progress shows while the download is held half-way, then install and restart.
  archive = goodArchive;
  let release;
  hold = { released: new Promise((resolve) => (release = resolve)) };
  await pressInstall();
  const working = await until('a percentage', async () => {
    const state = await banner();
    return state && /^\d+\s%$/.test(state.button) && !/^0\s%$/.test(state.button) ? state : null;
  });
  const percent = Number.parseInt(working.button, 10);
  assert.ok(percent > 0 && percent < 100, working.button);
  assert.equal(working.disabled, true);
  assert.equal(working.alert, null);
  release();

  await until('the restarted program', () => (existsSync(started) ? true : null));
  assert.equal(readFileSync(started, 'utf8'), '0.6.0 started\n');
  assert.deepEqual(installed(), ['.pawnforge-archive', 'filler.bin', 'pawnforge']);
  // The copy it replaced stays until the new one has started once (this stand-in never says so).
  const previous = at('apps/pawnforge.previous');
  assert.equal(statSync(join(previous, 'pawnforge')).size, oldSize);
  assert.deepEqual(readdirSync(at('apps')).sort(), ['pawnforge', 'pawnforge.previous']);
  assert.deepEqual(cached(), []);
  assert.deepEqual(served, [
    '/updates/latest.json',
    '/releases/pawnforge-0.6.0-linux-x86_64.tar.gz',
    '/releases/pawnforge-0.6.0-linux-x86_64.tar.gz',
  ]);
  const pageRequests = readFileSync(at('requests.log'), 'utf8').split('\n');
  assert.deepEqual(offMachine(pageRequests), [], 'the page reached addresses off this machine');
} catch (err) {
  failure = err;
} finally {
  await driver.quit();
  server.closeAllConnections();
  server.close();
}

// The web processes may still be writing their caches as they end.
for (let tries = 0; tries < 50; tries++) {
  try {
    rmSync(scratch, { recursive: true, force: true });
    break;
  } catch {
    await new Promise((r) => setTimeout(r, 200));
  }
}
if (failure) {
  console.log(`not ok - self-update in the real window\n  ${failure?.stack ?? failure}`);
  process.exit(1);
}
console.log('ok - self-update in the real window');
