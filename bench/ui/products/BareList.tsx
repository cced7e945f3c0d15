// The same data as the products screen, rendered as bare lists: the same two queries, the same
// number of rows and cells, texts written plainly, the first 120 "IN" movements as they come, and a
// search on the name only. What the screen costs beyond this is its own logic.
import { useState } from 'react';
import { db, useStoreQuery } from '../../../ui/store';

export function BareList() {
  const products = useStoreQuery(() => db.products.toArray(), []).value ?? [];
  const movements = useStoreQuery(() => db.stockMovements.orderBy('date').reverse().toArray(), []).value ?? [];
  const [search, setSearch] = useState('');
  const needle = search.trim().toLowerCase();
  const shown = needle === '' ? products : products.filter((p) => p.name.toLowerCase().includes(needle));
  const entries = movements.filter((m) => m.type === 'IN').slice(0, 120);
  return (
    <div>
      <input aria-label="bare-search" value={search} onChange={(event) => setSearch(event.target.value)} />
      <span data-testid="catalogue-count">{shown.length}</span>
      <table>
        <tbody data-testid="catalogue-rows">
          {shown.map((p) => (
            <tr key={p.id}>
              <td>{String(p.entryDate)}</td>
              <td>{p.name}</td>
              <td>{p.currentStock}</td>
              <td>{p.buyPrice}</td>
              <td>{p.buyPrice * p.currentStock}</td>
              <td>{p.sellPrice}</td>
              <td>{p.sellPrice * p.currentStock}</td>
              <td>{(p.sellPrice - p.buyPrice) * p.currentStock}</td>
              <td><button type="button">MODIF</button><button type="button">SUPPR.</button></td>
            </tr>
          ))}
        </tbody>
      </table>
      <table>
        <tbody data-testid="history-rows">
          {entries.map((m) => (
            <tr key={m.id}>
              <td>{String(m.date)}</td>
              <td>{m.productId}</td>
              <td>{m.quantityAdded}</td>
              <td>{m.costPriceAtTime}</td>
              <td>{m.sellPriceAtTime}</td>
              <td>{m.costPriceAtTime * m.quantityAdded}</td>
              <td>{m.comment}</td>
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}
