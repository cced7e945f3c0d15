import { useEffect, useRef, useState } from 'react';
import { motion, type TargetAndTransition } from 'motion/react';
import { useStoreOpening, type TabId } from '../store';
import { BottomNav } from './BottomNav';
import { FrameFooter } from './FrameFooter';
import { FrameHeader } from './FrameHeader';
import { OVERDUE_RECHECK_INTERVAL_MS } from './navTabs';
import { OverdueDebtAlerts } from './overdueSlot';
import { SCREENS } from './screens';
import { StoreStillOpening } from './StoreStillOpening';
import { StoreUnavailable } from './StoreUnavailable';
import { TitleBar } from './TitleBar';

const SCREEN_TRANSITION = { duration: 0.2, ease: 'easeOut' } as const;
const SCREEN_SHOWN = { opacity: 1, y: 0 } as const;
const SCREEN_LEAVING = { opacity: 0, y: -10 } as const;

function isKnownTab(tab: string): tab is TabId {
  return Object.prototype.hasOwnProperty.call(SCREENS, tab);
}

/** The root view: which tab is shown, the frame around its screen, and the minute tick. */
export function App() {
  const [activeTab, setActiveTab] = useState<TabId>('dashboard');
  const [minuteCounter, setMinuteCounter] = useState(0);
  const [panelSlot, setPanelSlot] = useState<HTMLDivElement | null>(null);
  const storeOpening = useStoreOpening();

  useEffect(() => {
    const timer = window.setInterval(() => setMinuteCounter((n) => n + 1), OVERDUE_RECHECK_INTERVAL_MS);
    return () => window.clearInterval(timer);
  }, []);

  // Any value outside the ten tabs falls back to the dashboard (and highlights nothing).
  const wantedTab: TabId = isKnownTab(activeTab) ? activeTab : 'dashboard';
  // Exit before enter: the screen on show plays its exit while another tab is wanted, and the
  // wanted one is created when that exit ends. Whatever the user clicks meanwhile, the screen
  // shown always ends up being the wanted one (choosing the shown tab again during its exit
  // brings it back, state kept).
  const [screenTab, setScreenTab] = useState<TabId>(wantedTab);
  const wanted = useRef(wantedTab);
  wanted.current = wantedTab;
  const leaving = screenTab !== wantedTab;
  const onScreenAnimationEnd = (target: TargetAndTransition | string | string[]) => {
    if (typeof target === 'object' && !Array.isArray(target) && target.opacity === 0 && wanted.current !== screenTab) setScreenTab(wanted.current);
  };

  // A store not open yet, or that cannot be opened, would show as an empty shop: a neutral frame
  // or a message stands in its place, with nothing to click but the title bar.
  if (storeOpening !== 'open') {
    return (
      <>
        <TitleBar />
        {storeOpening === 'failed' ? <StoreUnavailable /> : <StoreStillOpening />}
      </>
    );
  }

  return (
    <>
      <TitleBar />
      <div className="frame flex h-screen flex-col overflow-hidden pt-8">
        <main className="flex min-h-0 flex-1 flex-col">
          <div data-testid="alert-slot" className="relative z-40 flex flex-none flex-col">
            <OverdueDebtAlerts refreshKey={minuteCounter} panelSlot={panelSlot} />
          </div>
          <div ref={setPanelSlot} data-testid="panel-slot" className="relative z-[80]" />
          <FrameHeader setActiveTab={setActiveTab} />
          <div data-testid="content-area" className="frame-content min-h-0 flex-1 overflow-y-auto pb-28">
            <div className="mx-auto flex min-h-full w-full max-w-[1400px] flex-col px-6 pt-6">
              <motion.div
                key={screenTab}
                data-screen={screenTab}
                className="flex flex-1 flex-col"
                initial={{ opacity: 0, y: 10 }}
                animate={leaving ? SCREEN_LEAVING : SCREEN_SHOWN}
                transition={SCREEN_TRANSITION}
                onAnimationComplete={onScreenAnimationEnd}
              >
                <ActiveScreen tab={screenTab} onNavigate={setActiveTab} />
              </motion.div>
              <FrameFooter />
            </div>
          </div>
        </main>
      </div>
      <BottomNav activeTab={activeTab} setActiveTab={setActiveTab} />
    </>
  );
}

function ActiveScreen({ tab, onNavigate }: { tab: TabId; onNavigate: (tab: TabId) => void }) {
  if (tab === 'dashboard') {
    const Dashboard = SCREENS.dashboard;
    return <Dashboard onNavigate={onNavigate} />;
  }
  const Screen = SCREENS[tab];
  return <Screen />;
}
