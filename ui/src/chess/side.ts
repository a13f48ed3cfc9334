/** A player's colour, as the board, the trees and the records name it. */
export type Side = 'white' | 'black';
