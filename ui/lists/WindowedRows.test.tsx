import { act, render, screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { WindowedRows } from './WindowedRows';

const ROW_HEIGHT = 40;
const rows = Array.from({ length: 10_000 }, (_, index) => ({ id: index + 1 }));

function List({ items = rows }: { items?: readonly { id: number }[] }) {
  return (
    <div style={{ overflowY: 'auto', height: 400 }} data-testid="scroller">
      <WindowedRows
        rows={items}
        rowHeight={ROW_HEIGHT}
        rowKey={(row) => row.id}
        testId="rows"
        renderRow={(row) => (
          <div role="row" style={{ height: ROW_HEIGHT }}>
            ligne {row.id}
          </div>
        )}
      />
    </div>
  );
}

describe('WindowedRows', () => {
  it('draws only the rows near the visible part and keeps the height of the whole list', () => {
    render(<List />);
    const drawn = screen.getAllByRole('row');
    expect(drawn.length).toBeGreaterThan(10);
    expect(drawn.length).toBeLessThan(100);
    expect(drawn[0]).toHaveTextContent('ligne 1');
    const group = screen.getByTestId('rows');
    expect(group).toHaveAttribute('data-row-count', '10000');
    const spacer = group.lastElementChild as HTMLElement;
    expect(parseInt(spacer.style.height, 10)).toBe((10_000 - drawn.length) * ROW_HEIGHT);
  });

  it('draws every row of a short list, and follows a list that shrinks', () => {
    const { rerender } = render(<List items={rows.slice(0, 5)} />);
    expect(screen.getAllByRole('row')).toHaveLength(5);
    act(() => rerender(<List items={rows.slice(0, 2)} />));
    expect(screen.getAllByRole('row')).toHaveLength(2);
    act(() => rerender(<List items={[]} />));
    expect(screen.queryAllByRole('row')).toHaveLength(0);
  });
});
