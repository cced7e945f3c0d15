import type { CSSProperties, MouseEvent, ReactNode } from 'react';
import { showMessage } from '../bridge/messages';
import { APP_TITLE } from '../store';

type WindowActionName = 'minimize' | 'maximize' | 'close';

export const WINDOW_ACTION_FAILED_MESSAGE =
  'Action de fenêtre impossible. Vérifiez les autorisations de fenêtre de l’application, puis redémarrez-la.';

const DRAG: CSSProperties = { WebkitAppRegion: 'drag' } as CSSProperties;
const NO_DRAG: CSSProperties = { WebkitAppRegion: 'no-drag' } as CSSProperties;

// A press on a window button must neither start a window drag nor take the focus.
function swallow(event: MouseEvent) {
  event.preventDefault();
  event.stopPropagation();
}

async function runWindowAction(name: WindowActionName, action: () => Promise<unknown>) {
  try {
    await action();
  } catch (error) {
    console.error(`Action de fenêtre « ${name} » impossible :`, error);
    showMessage(WINDOW_ACTION_FAILED_MESSAGE);
  }
}

interface WindowButtonProps {
  title: string;
  danger?: boolean;
  onAction: () => void;
  children: ReactNode;
}

function WindowButton({ title, danger, onAction, children }: WindowButtonProps) {
  return (
    <button
      type="button"
      title={title}
      aria-label={title}
      style={NO_DRAG}
      onMouseDown={swallow}
      onClick={(event) => {
        swallow(event);
        onAction();
      }}
      className={
        'flex h-8 w-[46px] items-center justify-center bg-transparent text-[#f8fafc] transition-colors duration-150 ' +
        (danger ? 'hover:bg-[#dc2626] hover:text-white' : 'hover:bg-[#ea580c]')
      }
    >
      {children}
    </button>
  );
}

/** The frameless window's own title bar; only inside the shell, where the bridge exists. */
export function TitleBar() {
  const bridge = typeof window === 'undefined' ? undefined : window.brivantoApp;
  if (!bridge) return null;

  return (
    <div
      data-testid="title-bar"
      className="fixed inset-x-0 top-0 z-[100] h-8 select-none border-b border-[#facc15] bg-[#c2410c]"
    >
      <div
        data-velorane-drag-region=""
        data-testid="title-bar-drag"
        className="absolute inset-y-0 left-0 right-[138px]"
        style={DRAG}
      />
      <div className="pointer-events-none absolute inset-0 flex items-center justify-center">
        <span
          data-velorane-drag-region=""
          className="truncate whitespace-nowrap py-0.5 text-[10px] font-bold uppercase leading-normal tracking-[0.15em] text-[#fffbeb]"
          style={{ ...DRAG, maxWidth: 'calc(100% - 320px)' }}
        >
          {APP_TITLE}
        </span>
      </div>
      <div className="absolute inset-y-0 right-0 flex" style={NO_DRAG}>
        <WindowButton title="Minimiser" onAction={() => void runWindowAction('minimize', () => bridge.minimizeWindow())}>
          <span aria-hidden className="text-[18px] leading-none">
            ‒
          </span>
        </WindowButton>
        <WindowButton
          title="Agrandir / Restaurer"
          onAction={() => void runWindowAction('maximize', () => bridge.toggleMaximizeWindow())}
        >
          <span aria-hidden className="block h-[10px] w-[10px] border-[1.5px] border-solid border-current" />
        </WindowButton>
        <WindowButton title="Fermer" danger onAction={() => void runWindowAction('close', () => bridge.closeWindow())}>
          <span aria-hidden className="text-[20px] leading-none">
            ✕
          </span>
        </WindowButton>
      </div>
    </div>
  );
}
