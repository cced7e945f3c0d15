import { act, renderHook, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ShopDatabase } from '../db';
import { useStoreQuery } from './live';
import { freshDatabase } from '../testing';
import { ProductUnit } from '../types';

const DAY = new Date(Date.UTC(2024, 4, 31));
let database: ShopDatabase;
beforeEach(async () => {
  database = await freshDatabase();
});
afterEach(() => database.close());

describe('useStoreQuery', () => {
  it('is not ready before the first answer, then follows every committed write', async () => {
    const { result } = renderHook(() => useStoreQuery(() => database.products.toArray(), []));
    expect(result.current).toEqual({ ready: false, value: undefined, error: undefined });
    await waitFor(() => expect(result.current).toEqual({ ready: true, value: [], error: undefined }));
    await act(async () => {
      await database.products.add({
        name: 'Crème', buyPrice: 1, sellPrice: 2, currentStock: 3, unit: ProductUnit.UNIT, entryDate: DAY, lastUpdated: DAY,
      });
    });
    await waitFor(() => expect(result.current.value?.map((row) => row.name)).toEqual(['Crème']));
  });

  it('tells an answer of nothing apart from no answer yet', async () => {
    const { result } = renderHook(() => useStoreQuery(() => database.config.orderBy('id').first(), []));
    await waitFor(() => expect(result.current.ready).toBe(true));
    expect(result.current.value).toBeUndefined();
  });

  it('runs again when its inputs change', async () => {
    await database.products.bulkAdd([
      { name: 'A', buyPrice: 1, sellPrice: 2, currentStock: 3, unit: ProductUnit.UNIT, entryDate: DAY, lastUpdated: DAY },
      { name: 'B', buyPrice: 1, sellPrice: 2, currentStock: 3, unit: ProductUnit.UNIT, entryDate: DAY, lastUpdated: DAY },
    ]);
    const { result, rerender } = renderHook(({ id }) => useStoreQuery(() => database.products.get(id), [id]), {
      initialProps: { id: 1 },
    });
    await waitFor(() => expect(result.current.value?.name).toBe('A'));
    rerender({ id: 2 });
    await waitFor(() => expect(result.current.value?.name).toBe('B'));
  });

  it('reports a failing query as not ready with its error, and logs it, instead of breaking the render', async () => {
    const logged = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    database.close();
    const { result } = renderHook(() => useStoreQuery(() => database.products.toArray(), []));
    await waitFor(() => expect(result.current.error).toBeInstanceOf(Error));
    expect(result.current.ready).toBe(false);
    expect(logged).toHaveBeenCalled();
  });
});
