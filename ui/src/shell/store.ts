// Placeholder until the persistence adapter lands.
export async function preloadStore(): Promise<void> {}
