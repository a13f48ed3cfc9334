import { useEffect, useMemo } from 'preact/hooks';
import { OpeningsCard } from './OpeningsCard';
import { AppController } from './appController';
import { lazyView } from './lazyView';
import { isBoardMode } from './navigation';
import { Header } from './Header';
import { HomeScreen } from '../home/HomeScreen';
import { UpdateBanner } from '../home/UpdateBanner';
import type { SavedGame } from '../savedGames/library';
import { ResumeErrorNotice } from '../play/ResumeErrorNotice';
import { ScreenBoundary } from './ScreenBoundary';
import { TIME_CONTROLS } from '../chess/timeControls';

const TIME_LABELS = TIME_CONTROLS.map((t) => t.label);

// Everything but the home screen arrives on demand: the board screens bring the board, the
// analysis, bot and room panels with them; the settings bring the backups.
const ModeBoardScreen = lazyView(() => import('./ModeBoardScreen').then((m) => m.ModeBoardScreen));
const GameLibraryScreen = lazyView(() =>
  import('../library/GameLibraryScreen').then((m) => m.GameLibraryScreen),
);
const SettingsScreen = lazyView(() =>
  import('../settings/SettingsScreen').then((m) => m.SettingsScreen),
);
const ProfileScreen = lazyView(() =>
  import('../profile/ProfileScreen').then((m) => m.ProfileScreen),
);
const DiagnosisScreen = lazyView(() =>
  import('../diagnosis/DiagnosisScreen').then((m) => m.DiagnosisScreen),
);
const ProfileDialog = lazyView(() =>
  import('../profile/ProfileDialog').then((m) => m.ProfileDialog),
);

function Screen({ app }: { app: AppController }) {
  const mode = app.mode.value;
  if (isBoardMode(mode)) return <ModeBoardScreen app={app} mode={mode} />;
  const lib = app.library;
  const analyze = (game: SavedGame) => app.openAnalysis(game.pgn, game);
  const roomCode = app.room.state.value?.roomCode;
  switch (mode) {
    case 'home':
      return (
        <HomeScreen
          banner={<UpdateBanner />}
          displayName={app.displayName.value}
          settings={app.settings.value}
          games={lib.games.value}
          libraryNotice={lib.libraryNotice.value}
          roomCode={app.room.typedCode.value}
          onRoomCode={(code) => (app.room.typedCode.value = code)}
          updateSettings={lib.updateSettings}
          onStartBot={app.startBotGame}
          onCreateRoom={app.createRoom}
          onJoinRoom={app.joinRoom}
          liveRoom={roomCode ? { code: roomCode, onReturn: app.returnToRoom } : null}
          onImportPgn={(file) => void app.importPgnFile(file)}
          onAnalyze={analyze}
          onResume={app.resumeBotGame}
          onShowAll={() => app.navigateTo('games')}
        />
      );
    case 'games':
      return (
        <GameLibraryScreen
          games={lib.games.value}
          notice={lib.libraryNotice.value}
          onAnalyze={analyze}
          onResume={app.resumeBotGame}
          onDelete={app.deleteSavedGame}
        />
      );
    case 'profile':
      return (
        <ProfileScreen
          settings={app.settings.value}
          games={lib.games.value}
          libraryNotice={lib.libraryNotice.value}
          updateSettings={lib.updateSettings}
          onSync={app.syncChessCom}
          openings={<OpeningsCard explorer={app.explorer} notation={app.settings.value.notation} />}
        />
      );
    case 'chesscom_scanner':
      return (
        <DiagnosisScreen
          serverBase={lib.serverBase.value}
          linkedName={app.settings.value.chesscom?.username}
          notation={app.settings.value.notation}
          library={lib.games.value}
          onOpenAnalysis={app.openAnalysis}
          onPractice={app.openPractice}
          playerName={app.displayName.value}
          libraryDiagnosis={app.libraryDiagnosis}
          openings={<OpeningsCard explorer={app.explorer} notation={app.settings.value.notation} />}
        />
      );
    case 'settings':
      return (
        <SettingsScreen
          library={lib}
          timeControlLabels={TIME_LABELS}
          apiKey={app.coachKey.value}
          onApiKey={(key) => app.coachKey.set(key)}
          initialTab={app.settingsTab.value}
          online={app.online.value}
        />
      );
    default:
      return null;
  }
}

/** The one top-level view: owns every feature's state through the app controller. */
export function MainView({ app: given }: { app?: AppController } = {}) {
  const app = useMemo(() => given ?? new AppController(), [given]);
  useEffect(() => {
    app.start();
    return () => app.dispose();
  }, [app]);
  const settings = app.settings.value;
  const profile = app.shownProfile.value;
  return (
    <div class="min-h-screen bg-[#0c0d10] text-zinc-100">
      <Header
        mode={app.mode.value}
        online={app.online.value}
        muted={settings.muted}
        avatar={settings.avatar}
        avatarColor={settings.avatarColor}
        onNavigate={app.navigateTo}
        onToggleSound={app.toggleSound}
        onOpenConnection={app.openConnection}
      />
      <main>
        <ResumeErrorNotice bot={app.bot} />
        {/* Keyed by mode: leaving a failed screen and coming back draws it afresh. */}
        <ScreenBoundary key={app.mode.value} onLeave={() => app.navigateTo('home')}>
          <Screen app={app} />
        </ScreenBoundary>
      </main>
      {profile && (
        <ScreenBoundary onLeave={app.closeProfile} leaveLabel="Fermer">
          <ProfileDialog name={profile.name} profile={profile.profile} onClose={app.closeProfile} />
        </ScreenBoundary>
      )}
    </div>
  );
}
