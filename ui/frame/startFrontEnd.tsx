import { createRoot } from 'react-dom/client';

export function startFrontEnd(): void {
  document.title = 'VELORANE : GESTION PRODUITS COSMÉTIQUES';
  const root = document.getElementById('root');
  if (root) createRoot(root).render(<div>VELORANE</div>);
}
