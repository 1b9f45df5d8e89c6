// Every wrong import under `raiz` (the page's src/), one sentence each.
export function revisarPisos(raiz: string): string[];
