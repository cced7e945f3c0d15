import { columnsByWidth } from '../lists/columnsByWidth';

/** How many contact cards stand side by side: one, two from 768 pixels, three from 1024. */
export const useColumnCount = columnsByWidth(1, [
  [1024, 3],
  [768, 2],
]);
