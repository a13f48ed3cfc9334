// The desktop host's Stockfish, as the analysers the engine code takes.
import { commandAnalyzer, type Analyzer } from '../chess/engine';
import { invoke } from './bridge';

/** The local Stockfish through the host. */
export const localAnalyzer: Analyzer = commandAnalyzer((name, args) => invoke(name, args));

/** The local Stockfish in a replaceable slot of the host's engine queue. */
export const slotAnalyzer = (slot: string): Analyzer =>
  commandAnalyzer((name, args) => invoke(name, args), slot);
