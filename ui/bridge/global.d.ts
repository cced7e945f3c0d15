import type { VeloraneHost } from './host/core';
import type { BrivantoApp } from './brivantoApp';

declare global {
  interface Window {
    /** Present only inside the desktop shell. */
    __VELORANE_HOST__?: VeloraneHost;
    /** Set by `installBridge`, only inside the desktop shell. */
    brivantoApp?: BrivantoApp;
  }
}

export {};
