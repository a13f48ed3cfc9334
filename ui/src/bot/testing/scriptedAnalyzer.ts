import { parseEngineOutput, type Analyzer } from '../../chess/engine';

/** An analyser answering with raw engine output, as the host would hand it over. */
export function scripted(output: Record<string, string[]>) {
  const calls: [string, number, number][] = [];
  const analyzer: Analyzer = async (fen, depth, multipv) => {
    calls.push([fen, depth, multipv]);
    return parseEngineOutput(fen, [...(output[fen] ?? []), 'bestmove (none)']);
  };
  return { analyzer, calls };
}
