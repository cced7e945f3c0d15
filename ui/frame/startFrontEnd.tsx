import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { installBridge } from '../bridge/brivantoApp';
import { installStoreFlush } from '../bridge/storeFlush';
import { APP_TITLE, preloadTables, watchStoreOpening } from '../store';
import { App } from './App';

/** Runs once when the interface's script loads. */
export function startFrontEnd(): void {
  document.title = APP_TITLE;
  // Before the first render, so the title bar is there from the first frame in the shell.
  installBridge();
  installStoreFlush();
  // A store that cannot be opened is told to the frame as soon as it is known.
  watchStoreOpening();
  const container = document.getElementById('root');
  if (!container) throw new Error('élément #root absent de la page');
  createRoot(container).render(
    <StrictMode>
      <App />
    </StrictMode>,
  );
  // The long tables come into memory behind the start screen, ready for the first visit of a tab.
  preloadTables();
}
