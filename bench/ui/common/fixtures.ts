// Builders shared by the benchmark fixtures, so every run generates the same data from its seed.

export const DAY_MS = 86_400_000;
export const PRODUCT_WORDS = ['Crème', 'Lait', 'Savon', 'Gel', 'Sérum', 'Huile', 'Baume', 'Masque', 'Lotion', 'Shampooing'];
export const PRODUCT_NUANCES = ['karité', 'coco', 'aloès', 'vanille', 'rose', 'argan', 'citron', 'miel', 'ylang', 'menthe'];

/** A seeded generator of numbers in [0, 1) (mulberry32). */
export function random(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

/** One element of `list`, drawn from `next`. */
export const picker = (next: () => number) => <T>(list: readonly T[]): T => list[Math.floor(next() * list.length)];

/** A whole number from `low` to `high` included, drawn from `next`. */
export const integers = (next: () => number) => (low: number, high: number): number =>
  low + Math.floor(next() * (high - low + 1));
