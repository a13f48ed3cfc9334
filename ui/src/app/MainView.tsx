import { useEffect, useMemo } from 'preact/hooks';
import { AppController } from './appController';
import { ModeBoardScreen } from './ModeBoardScreen';
import { isBoardMode } from './navigation';
import { GameLibraryScreen } from '../library/GameLibraryScreen';
import { Header } from './Header';
import { HomeScreen } from '../home/HomeScreen';
import { UpdateBanner } from '../home/UpdateBanner';
import type { SavedGame } from '../library/library';
import { ProfileDialog } from '../profile/ProfileDialog';
import { ScreenBoundary } from './ScreenBoundary';
import { ProfileScreen } from '../profile/ProfileScreen';
import { DiagnosisScreen } from '../diagnosis/DiagnosisScreen';
import { SettingsScreen } from '../settings/SettingsScreen';
import { TIME_CONTROLS } from '../play/timeControls';

const TIME_LABELS = TIME_CONTROLS.map((t) => t.label);

function Screen({ app }: { app: AppController }) {
  const mode = app.mode.value;
  if (isBoardMode(mode)) return <ModeBoardScreen app={app} mode={mode} />;
  const lib = app.library;
  const analyze = (game: SavedGame) => app.openAnalysis(game.pgn, game);
  switch (mode) {
    case 'home':
      return (
        <HomeScreen
          banner={<UpdateBanner />}
          displayName={app.displayName.value}
          settings={app.settings.value}
          games={lib.games.value}
          roomCode={app.room.typedCode.value}
          onRoomCode={(code) => (app.room.typedCode.value = code)}
          updateSettings={lib.updateSettings}
          onStartBot={app.startBotGame}
          onCreateRoom={app.createRoom}
          onJoinRoom={app.joinRoom}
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
          updateSettings={lib.updateSettings}
          onSync={app.syncChessCom}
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
        />
      );
    case 'settings':
      return (
        <SettingsScreen
          library={lib}
          timeControlLabels={TIME_LABELS}
          apiKey={app.coachKey.value}
          onApiKey={(key) => app.coachKey.set(key)}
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
      />
      <main>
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
