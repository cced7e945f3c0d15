const PUBLISHER = 'Tarkelo';

/** The rights line under every screen; the year is read at each render. */
export function FrameFooter() {
  const year = new Date().getFullYear();
  return (
    <footer className="mt-8 flex min-h-12 flex-none items-center justify-center rounded-2xl bg-[#431407] px-6 py-3 text-center">
      <p data-testid="footer-rights" className="select-none text-[10px] font-bold uppercase tracking-[0.25em] text-orange-100/80">
        © {year} {PUBLISHER}. Tous droits réservés.
      </p>
    </footer>
  );
}
