import { columnsByWidth } from '../lists/columnsByWidth';

/** How many product tiles stand side by side: two, three from 1024 pixels, four from 1280. */
export const useTileColumns = columnsByWidth(2, [
  [1280, 4],
  [1024, 3],
]);
